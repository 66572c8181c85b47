#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

// A list of texts usable as a stack (Push/Pop), a queue (Enter/Remove) and an
// indexed list (1-based *PlusOne members, 0-based twins). It never throws:
// a failure is recorded (LastErrNo, LastErrMessage, LastErrAdvice), announced
// through ErrRaise, and a failing read returns ErrReturn.
//
// The events are signals with reference arguments: a handler connected
// directly changes them, and the class reads the change back.
class cStackString : public QObject {
    Q_OBJECT
public:
    explicit cStackString(QObject *parent = nullptr);

    static QString VersionNo() { return QStringLiteral("0.04"); }
    static QString VersionDate() { return QStringLiteral("1999/05/19"); }

    bool AutoDel() const { return m_autoDel; }
    void setAutoDel(bool blnData) { m_autoDel = blnData; }
    qint16 ListCount() const { return qint16(m_items.size()); }
    QString ErrReturn() const { return m_errReturn; }
    void setErrReturn(const QString &strData) { m_errReturn = strData; }
    qint16 MaxItemCount() const { return m_maxItemCount; }
    void setMaxItemCount(qint16 intData);
    QString divide() const { return m_divide; }
    void setDivide(const QString &strData) { m_divide = strData; }

    // stack and queue
    void Push(const QVariant &strData);
    QString Pop();
    void Enter(const QString &strData) { Push(strData); }
    QString Remove();
    void AddItem(const QString &strData) { Push(strData); }

    // indexed access
    QString List(qint16 intIndex) { return ListPlusOne(qint16(intIndex + 1)); }
    void setList(qint16 intIndex, const QString &strData) { setListPlusOne(qint16(intIndex + 1), strData); }
    QString ListPlusOne(qint16 intIndex);
    void setListPlusOne(qint16 intIndex, const QString &strData);
    void RemoveItem(qint16 intIndex) { RemoveItemPlusOne(qint16(intIndex + 1)); }
    void RemoveItemPlusOne(qint16 intIndex);
    void InsertItem(qint16 intNo, const QString &strData) { InsertItemPlusOne(qint16(intNo + 1), strData); }
    void InsertItemPlusOne(qint16 intNo, const QString &strData);
    void ExchangeItem(qint16 l, qint16 r) { ExchangeItemPlusOne(qint16(l + 1), qint16(r + 1)); }
    void ExchangeItemPlusOne(qint16 intLeftIndex, qint16 intRightIndex);
    void MoveItem(qint16 to, qint16 from) { MoveItemPlusOne(qint16(to + 1), qint16(from + 1)); }
    void MoveItemPlusOne(qint16 intToIndex, qint16 intFromIndex);
    void CLEAR();

    // the whole list
    QString AllItem() const;
    void setAllItem(const QString &String1);
    QStringList ArrayData() const;
    void setArrayData(const QStringList &strAryData);
    // A QComboBox or QListWidget; any other widget records error 9.
    void FromObject(QWidget *objListBox);
    void ToObject(QWidget *objListBox);

    void Sort();
    void SortCompare();
    QString SerchItemPlusOne(const QString &strSerchString, bool blnClsStackString, bool blnEventRaise);

    // the error record
    QString LastErrMessage() const { return m_errMessage; }
    long LastErrNo() const { return m_errNo; }
    QString LastErrAdvice() const { return m_errAdvice; }
    bool ErrRaised() const { return m_errNo != 0; }
    void ErrClear();

signals:
    void DataOver(bool &Cancel);
    void ErrRaise();
    void Compare(QString &LeftData, QString &RightData, bool &LeftTop, bool &Equal);
    void SortCompareExchange(qint16 &LeftIndex, qint16 &RightIndex);
    void IsEqual(QString &ParentData, QString &ChildData, bool &Equal);

private:
    void recordError(long no, const QString &advice = QString());
    bool makeRoom();
    void quickSort(bool byEvent);

    QStringList m_items;
    bool m_storage = false;      // false only for a new instance: ArrayData gives no element
    bool m_autoDel = false;
    qint16 m_maxItemCount = 0;
    QString m_errReturn = QStringLiteral("Err Raise");
    QString m_divide = QStringLiteral("\r\n");
    QString m_errMessage, m_errAdvice;
    long m_errNo = 0;
};

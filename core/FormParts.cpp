/*
 * Shared parts for the windows: routines that add common widgets to a layout, show the current
 * project, paint focus and progress, fill the status bar, open the help page and ask before
 * leaving. The caller supplies the window or box and keeps the pointers it gets back, while Qt
 * parents own the widgets. Some routines also write the shared state: showProjectOfState may set
 * Open_State, and fillServerBox sets the server name.
 */
#include "core/FormParts.h"
#include "core/AppState.h"
#include "core/M_DB_Open.h"
#include "platform/Settings.h"
#include "platform/InputBoxes.h"
#include "platform/MsgBox.h"
#include "platform/QrtError.h"
#include "platform/Spread.h"
#include "platform/Variant.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QFileInfo>
#include <QLabel>
#include <QStatusBar>
#include <QUrl>
#include <QLineEdit>
#include <QMenuBar>
#include <QVBoxLayout>

// The bar is set as the layout's menu bar, so it takes no place among the layout's items. `bar`
// may be null; connecting the returned action is left to the caller.
QAction *addBackMenu(QWidget *window, QVBoxLayout *layout, QMenuBar **bar, const QString &caption, const QString &name) {
    auto *b = new QMenuBar(window);
    QAction *back = b->addAction(caption);
    back->setObjectName(name);
    layout->setMenuBar(b);
    if (bar)
        *bar = b;
    return back;
}

QLineEdit *addTitleBox(QWidget *window, QVBoxLayout *layout, const QString &text) {
    auto *t = new QLineEdit(text, window);
    t->setObjectName(QStringLiteral("t_title"));
    lockBox(t);
    t->setAlignment(Qt::AlignCenter);
    layout->addWidget(t);
    return t;
}

// `name` may be null for a window that shows the number only; `no` is required. Both boxes are
// locked, so they only display.
void addProjectBoxes(QWidget *window, QBoxLayout *row, TextBox **no, TextBox **name) {
    *no = new TextBox(window, 12);
    (*no)->setObjectName(QStringLiteral("T_001"));
    (*no)->setMaximumWidth(120);
    row->addWidget(new QLabel(QStringLiteral("工事ＮＯ"), window));
    row->addWidget(*no);
    QList<TextBox *> boxes{*no};
    if (name) {
        *name = new TextBox(window);
        (*name)->setObjectName(QStringLiteral("T_002"));
        row->addWidget(new QLabel(QStringLiteral("工事名称"), window));
        row->addWidget(*name, 1);
        boxes << *name;
    }
    for (TextBox *t : boxes)
        lockBox(t);
}

// Returns true for a new project, whose number and name come from the New_ pair. Any other state
// is turned into Existing and shows the Cur_ pair, so a leftover state does not survive this call.
bool showProjectOfState(TextBox *no, TextBox *name) {
    AppState &g = G();
    const bool isNew = g.Open_State == OpenState::NewProject;
    if (!isNew)
        g.Open_State = OpenState::Existing;
    no->setValue(isNew ? g.New_KojiNO : g.Cur_KojiNO);
    name->setValue(isNew ? g.New_KojiMeisyo : g.Cur_KojiMeisyo);
    return isNew;
}

// ---- window routines ----

void Set_FocusColor(QWidget *control, const QVariant &focused) {
    // Only a real bool changes the colour; a QVariant holding the number 1 leaves the control as
    // it is.
    if (!control || focused.typeId() != QMetaType::Bool)
        return;
    control->setStyleSheet(focused.toBool() ? QStringLiteral("background-color: rgb(128,255,255);")
                                            : QStringLiteral("background-color: white;"));
}

// Also makes the cell active, with either value of `focused`.
void Set_CellColor(Spread *sheet, bool focused, long col, long row) {
    sheet->setActiveCell(int(col), int(row));
    sheet->setBackColor(int(col), int(row), focused ? QColor(128, 255, 255) : QColor(Qt::white));
}

void Prog_Clear(ProgressHost &window) { window.PaintProgressBar(window.ProgressBar(), 0.0); }

// A maximum of zero becomes 1, as Prog_Step divides by it. Call this before the steps; it also
// sets the bar back to empty.
void Prog_Max(ProgressHost &window, Currency maximum) {
    window.progressMax = maximum == Currency() ? Currency::fromLong(1) : maximum;
    Prog_Clear(window);
}

// With a maximum of 200, a value of 50 paints 0.25; 201 is ignored and the bar keeps its last
// state.
void Prog_Step(ProgressHost &window, Currency value) {
    if (value > window.progressMax)
        return;
    window.PaintProgressBar(window.ProgressBar(), value.toDouble() / window.progressMax.toDouble());
}

// Fills the first status bar that has all of Panel3 to Panel6, then stops. Panel5 must exist but
// its text is not touched.
void Set_StatusBar(QWidget *window) {
    for (QStatusBar *sb : window->findChildren<QStatusBar *>(QStringLiteral("StatusBar"))) {
        QLabel *p3 = sb->findChild<QLabel *>(QStringLiteral("Panel3"));
        QLabel *p4 = sb->findChild<QLabel *>(QStringLiteral("Panel4"));
        QLabel *p6 = sb->findChild<QLabel *>(QStringLiteral("Panel6"));
        if (!p3 || !p4 || !p6 || !sb->findChild<QLabel *>(QStringLiteral("Panel5")))
            continue;
        p3->setText(vText(G().LoginUserV));
        p4->setText(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
        p6->setText(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        return;
    }
}

// Looks for Help/<program name>.html beside the program. Returns 2 if the page does not exist, 42
// if it was handed to the desktop and 31 if that failed.
long Open_Help(QWidget *) {
    const QFileInfo exe(QCoreApplication::applicationFilePath());
    const QString path = exe.absolutePath() + QStringLiteral("/Help/") + exe.completeBaseName() + QStringLiteral(".html");
    if (!QFileInfo::exists(path))
        return 2;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path)) ? 42 : 31;
}

// A true flag means no sort. Otherwise all rows of the sheet are sorted ascending, blank ones
// included.
void Sort_Sheet(Spread *sheet, long col, bool flag) {
    if (flag)
        return;
    sheet->setRedraw(false);
    sheet->sortRows(1, 1, sheet->maxCols(), sheet->maxRows(), int(col), true);
    sheet->setRedraw(true);
}

// NoInsert keeps typed text out of the drop-down list when Enter is pressed.
QComboBox *typedCombo(QWidget *parent, const char *name) {
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromUtf8(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}

void fillServerBox(QComboBox *box) {
    // With no server name stored, the default is written to the settings and read back below. A
    // failed write is shown, and the box is filled all the same.
    if (Get_ServerName().isEmpty()) {
        try {
            Settings::set(AppKey, Keys::ServerSection, Keys::FirstServer, Keys::LocalServer);
        } catch (const QrtError &e) {
            MsgBox::show(e.description(), MsgBox::Icon::Critical);
        }
    }
    showServers(box, Get_ServerName());
    G().ServerNameV = box->currentText();
}

// Adds to what the box already holds. A name missing from the server list is appended so that it
// can be chosen again.
void showServers(QComboBox *box, const QString &shown) {
    box->addItems(serverList());
    if (!shown.trimmed().isEmpty() && box->findText(shown) < 0)
        box->addItem(shown);
    // The selection is dropped first because that empties the edit field; the text set afterwards
    // then stands without a selected entry. The box must be editable.
    box->setCurrentIndex(-1);
    box->setEditText(shown.trimmed().isEmpty() ? QString() : shown);
}

// Expects a dialog without a layout. Cancel is connected to reject here, while OK has no effect
// until the caller connects it.
NoNameEntry addNoNameEntry(QDialog *dlg, int nameMax) {
    NoNameEntry e{};
    auto *v = new QVBoxLayout(dlg);
    e.Frame1 = new QFrame(dlg);
    e.Frame1->setObjectName(QStringLiteral("Frame1"));
    e.Frame1->setFrameShape(QFrame::StyledPanel);
    auto *grid = new QGridLayout(e.Frame1);
    e.Label1 = new QLabel(QStringLiteral("工事NO"), e.Frame1);
    e.Label1->setObjectName(QStringLiteral("Label1"));
    e.textNo = new CodeBox(e.Frame1, 12);
    e.textNo->setObjectName(QStringLiteral("textNo"));
    e.lblName = new QLabel(QStringLiteral("工事名称"), e.Frame1);
    e.lblName->setObjectName(QStringLiteral("lblName"));
    e.txtName = new TextBox(e.Frame1, nameMax);
    e.txtName->setObjectName(QStringLiteral("txtName"));
    grid->addWidget(e.Label1, 0, 0);
    grid->addWidget(e.textNo, 0, 1);
    grid->addWidget(e.lblName, 1, 0);
    grid->addWidget(e.txtName, 1, 1);
    v->addWidget(e.Frame1);
    auto *h = new QHBoxLayout;
    e.cmdOK = new QPushButton(QStringLiteral("ＯＫ"), dlg);
    e.cmdOK->setObjectName(QStringLiteral("cmdOK"));
    e.cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), dlg);
    e.cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    h->addStretch();
    for (QPushButton *b : {e.cmdOK, e.cmdCancel}) {
        // Keeps Enter in a text box from pressing one of these buttons, as a dialog does with
        // auto-default ones.
        b->setAutoDefault(false);
        h->addWidget(b);
    }
    v->addLayout(h);
    QObject::connect(e.cmdCancel, &QPushButton::clicked, dlg, &QDialog::reject);
    return e;
}

// Strips half-width and full-width (U+3000) blanks at the front only; tabs and trailing blanks
// stay, and a text of blanks alone becomes empty.
QString withoutLeadingBlanks(const QString &s) {
    qsizetype i = 0;
    while (i < s.size() && (s[i] == u' ' || s[i] == QChar(0x3000)))
        ++i;
    return s.mid(i);
}

// True means leave and lose the changes. Cancel is the default button, so a stray Enter keeps the
// window open.
bool leaveUnsaved() {
    return MsgBox::show(QStringLiteral("保存しないで終了しますか？"), MsgBox::Icon::Question, MsgBox::Buttons::OkCancel,
                        MsgBox::AppTitle, MsgBox::Cancel) == MsgBox::Ok;
}

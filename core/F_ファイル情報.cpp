/*
 * Shows the program's title and number in a modal window and opens a web page when its link label
 * is clicked. The "Version" command registered here builds the dialog on the stack and runs it
 * modally. The link is a plain QLabel: the event filter installed on it turns a left-button
 * release into a call of openHomePage, which reads the address from the settings at each click and
 * checks it before handing it to the desktop.
 */
#include "core/F_ファイル情報.h"
#include "core/Commands.h"
#include "core/M_DB_Open.h"
#include "platform/Modal.h"
#include "platform/Settings.h"
#include "platform/Placement.h"
#include "platform/WindowFrame.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QUrl>

F_ファイル情報::F_ファイル情報(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_ファイル情報"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setWindowFrame(this, {});
    setModal(true);
    auto *g = new QGridLayout(this);
    picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    QIcon icon = QApplication::windowIcon();
    // Without an application icon the style's computer icon stands in, so that the label is not
    // left blank.
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    picIcon->setPixmap(icon.pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("QRT/ロメカ比較ｼｽﾃﾑ for Windows Ver.1.0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(versionText(), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    auto rule = [this](const char *name) {
        auto *f = new QFrame(this);
        f->setObjectName(QString::fromLatin1(name));
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        return f;
    };
    Line1_0 = rule("Line1_0");
    Line1_1 = rule("Line1_1");
    Label6 = new QLabel(QStringLiteral("QRT/VERIDANホームページ..."), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setCursor(Qt::PointingHandCursor);
    QFont lf = Label6->font();
    lf.setUnderline(true);
    Label6->setFont(lf);
    Label6->setStyleSheet(QStringLiteral("color: rgb(0,0,255);"));
    // QLabel has no clicked signal, so the dialog watches the label's events itself, in
    // eventFilter.
    Label6->installEventFilter(this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    g->addWidget(picIcon, 0, 0, 2, 1, Qt::AlignTop);
    g->addWidget(Label1, 0, 1);
    g->addWidget(Label2, 1, 1);
    g->addWidget(Line1_0, 2, 0, 1, 2);
    g->addWidget(Label6, 3, 1);
    g->addWidget(Line1_1, 4, 0, 1, 2);
    g->addWidget(cmdOK, 5, 1, Qt::AlignRight);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    adjustSize();
    centerOnScreen(this);
}

namespace {
// The constant exists for its initialiser, which registers the command; the value is not read
// here.
const bool registered =
    Commands::add({{"Version"}, Right::None, Haita::None, [](MainList &l) { F_ファイル情報::open(l.window()); }});
}

void F_ファイル情報::open(QWidget *parent) {
    F_ファイル情報 dlg(parent);
    Modal::exec(dlg);
}

// Only the revision is padded, with zeros to four digits: a revision of 12 reads 0012, while major
// and minor stay as they are.
QString F_ファイル情報::versionText() {
    return QStringLiteral("製品ﾊﾞｰｼﾞｮﾝ  %1.%2.%3")
        .arg(AppVersion::Major)
        .arg(AppVersion::Minor)
        .arg(AppVersion::Revision, 4, 10, QLatin1Char('0'));
}

bool F_ファイル情報::openHomePage() {
    // the address comes from the settings: never hand the shell anything
    // but a web address
    const QUrl url(Settings::get(AppKey, Keys::VersionSection, Keys::HomePage).trimmed(),
                   QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // An empty setting fails here, and so does a file address, which has the wrong scheme. Capital
    // letters in the scheme do no harm, as it was lowered first.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    QDesktopServices::openUrl(url);
    // The label turns purple like a followed link and stays so until this dialog closes; the next
    // one starts blue again.
    Label6->setStyleSheet(QStringLiteral("color: rgb(128,0,128);"));
    return true;
}

bool F_ファイル情報::eventFilter(QObject *watched, QEvent *event) {
    // The event type is tested before the cast, because only a mouse event may be read as a
    // QMouseEvent.
    if (watched == Label6 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        openHomePage();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

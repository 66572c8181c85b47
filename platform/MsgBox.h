#pragma once
#include <QString>
#include <functional>

class QWidget;
class QrtError;

// Message and input boxes with the system's texts, icons and titles. Tests
// install a responder that answers and records every box instead of showing it.
namespace MsgBox {

enum class Icon { None, Critical, Question, Exclamation, Information };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum Answer { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

inline const QString AppTitle = QStringLiteral("QRTYV");

struct Box {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Ok;
    bool isInput = false;
    bool masked = false;
};

// Returns the answer. defaultAnswer chooses the button Enter presses.
int show(const QString &text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok,
         const QString &title = AppTitle, Answer defaultAnswer = Ok);
// Returns false when the box was cancelled.
bool input(const QString &prompt, const QString &title, QString &answer, bool masked = false);

// The critical error box: "エラー番号 n でエラーが発生しました。" + line + text,
// or the text alone when withNumber is false.
void error(const QrtError &e, bool withNumber = true, const QString &title = QStringLiteral("エラーメッセージ"));

// An error number as the box shows it: a 32-bit one signed (0x80040E37 is
// -2147217865).
long errorNumber(long number);

// The connection failure text.
inline const QString NoServer =
    QStringLiteral("サーバーとの接続が確立できません。サーバーが起動しているかどうか確認してください。");

// Test hook: answers a box (and may record it); the string is the input answer.
struct Response {
    int answer = Ok;
    QString text;
};
using Responder = std::function<Response(const Box &)>;
void setResponder(Responder r);

}  // namespace MsgBox

// The modal message boxes.
#include <QMessageBox>

#include "System.h"

namespace {

struct TLook {
    const char* title;
    QMessageBox::Icon icon;
};

constexpr TLook kLooks[] = {
    {"警告", QMessageBox::Warning},      // mtWarning
    {"エラー", QMessageBox::Critical},   // mtError
    {"情報", QMessageBox::Information},  // mtInformation
};

} // namespace

QString sys::MessageTitle(TMsgDlgType type) { return QString::fromUtf8(kLooks[type].title); }

void sys::ShowMessage(const QString& caption, const QString& text, TMsgDlgType type)
{
    // Without a parent the box centres itself on the screen.
    QMessageBox box(kLooks[type].icon, caption, text, QMessageBox::Ok);
    box.exec();
}

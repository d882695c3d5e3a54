// The modal message boxes.
#include <QMessageBox>

#include "System.h"

void sys::ShowMessage(const QString& text, TMsgDlgType type)
{
    struct Look {
        const char* title;
        QMessageBox::Icon icon;
    };
    static constexpr Look looks[] = {
        {"警告", QMessageBox::Warning},      // mtWarning
        {"エラー", QMessageBox::Critical},   // mtError
        {"情報", QMessageBox::Information},  // mtInformation
    };
    const Look& look = looks[type];
    // Without a parent the box centres itself on the screen.
    QMessageBox box(look.icon, QString::fromUtf8(look.title), text, QMessageBox::Ok);
    box.exec();
}

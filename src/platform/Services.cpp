// Routes the platform's free functions to the services in use.
#include "Seams.h"
#include "System.h"

namespace {

class TSystemServices final : public TServices {
public:
    // The sys:: matters throughout this class: a bare Now() would find this member first and call
    // itself without end.
    std::uint32_t Now() override { return sys::Now(); }
    void Seed() override { sys::Seed(); }
    int Draw(int n) override { return sys::Draw(n); }
    void Beep() override { sys::Beep(); }
    void PrepareBeep() override { sys::PrepareBeep(); }
    void ShowMessage(const QString& caption, const QString& text, TMsgDlgType type) override
    {
        sys::ShowMessage(caption, text, type);
    }
};

TSystemServices systemServices;
TServices* current = &systemServices;

} // namespace

TServices& SystemServices() { return systemServices; }

// Takes no ownership: `services` must live until another call replaces it. Handing the returned
// pointer to a later call restores what was in use.
TServices* UseServices(TServices* services)
{
    TServices* previous = current;
    // Null becomes the system's services here, so the functions below call through `current`
    // unchecked.
    current = services ? services : &systemServices;
    return previous;
}

std::uint32_t timeGetTime() { return current->Now(); }
void Randomize() { current->Seed(); }
int Random(int n) { return current->Draw(n); }
void Beep() { current->Beep(); }
void PrepareBeep() { current->PrepareBeep(); }

// Goes through ShowMessageBox, so a test's services receive this box too, with the caption already
// chosen from its type.
int MessageDlg(const QString& text, TMsgDlgType type, std::initializer_list<TMsgDlgBtn> /*buttons*/)
{
    // OK is the only button there is, so it is also the answer.
    ShowMessageBox(sys::MessageTitle(type), text, type);
    return mbOK;
}

void ShowMessageBox(const QString& caption, const QString& text, TMsgDlgType type)
{
    current->ShowMessage(caption, text, type);
}

QString IntToStr(int value) { return QString::number(value); }

#pragma once
// What is typed into a screen belongs to the account signed in. At log-off every typed field of
// every screen is emptied (one-line and multi-line edits, editable drop-downs; read-only ones show
// and are left), so nothing one account typed shows to the next one or is sent in its name. A
// field that holds nothing of an account is kept with KeepAtLogOff; what else a screen keeps of the
// account (choices, ticks, what it loaded) it forgets in its ForgetAccount.

class QWidget;

class TForgetsTyping {
public:
    explicit TForgetsTyping(QWidget* screen);
    virtual ~TForgetsTyping();
    TForgetsTyping(const TForgetsTyping&) = delete;
    TForgetsTyping& operator=(const TForgetsTyping&) = delete;

protected:
    // At log-off, after the typed fields were emptied.
    virtual void ForgetAccount() {}

private:
    QWidget* screen_;
};

// The field keeps its text at log-off.
void KeepAtLogOff(QWidget* field);
// Empties every typed field of `screen` that is not kept, without running any handler.
void ForgetTypedFields(QWidget& screen);

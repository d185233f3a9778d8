#pragma once
// Base of every screen: a top-level window whose handlers run at the moments the original forms
// framework ran them. Every handler call is guarded: an exception escaping it goes to the
// application's default handler (a modal box with its message) and the program goes on.

#include <QWidget>

#include <string>

namespace platform::ui {

class Form : public QWidget {
    Q_OBJECT

public:
    Form();
    ~Form() override;

    // Makes the form visible, then runs FormShow. A full-window form is first sized to 800 x 600;
    // every form is centred on the screen. A form that is visible already is only brought to the
    // front (no FormShow).
    void Show();
    // Makes a hidden form visible and painted at once, without FormShow: a window to look at while
    // the program starts and no handler may run yet. It runs the event loop until the window is
    // on the screen, so it is for the start, before any timer is set. The next Show runs FormShow.
    void ShowBeforeHandlers();
    // Hides a visible form, then runs FormHide.
    void Hide();
    // Runs FormClose, then hides the form; closing the application's main form ends the program.
    // The close button of the window does the same.
    void Close();
    void BringToFront();
    bool Visible() const;

    void SetCaption(const std::string& caption);
    std::string Caption() const;

    // A full-window form is 800 x 600, fixed.
    void SetFullWindow(bool fullWindow);
    bool FullWindow() const { return fullWindow_; }
    // The size kept by forms that are not full-window.
    void SetDesignedSize(int width, int height);

    // Handlers; the defaults do nothing.
    virtual void FormCreate() {}  // once, right after construction by CreateForm
    virtual void FormShow() {}    // on every showing by Show (not when the window system shows it)
    virtual void FormHide() {}
    virtual void FormClose() {}  // the form hides afterwards; the handler decides what else
    // Shows again what is stored now, after a write found it changed by someone else; by default
    // the show handler runs again.
    virtual void Reload() { FormShow(); }
    // key: a code of Keys.h (keys::Return, keys::HardwareBack, ...).
    virtual void FormKeyUp(int key, Qt::KeyboardModifiers modifiers) {
        (void)key;
        (void)modifiers;
    }
    // At the program's end, for forms made by CreateForm, just before they are destroyed.
    virtual void FormSaveState() {}
    virtual void FormDestroy() {}

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void PlaceForShowing();

    bool fullWindow_ = false;
    bool closing_ = false;
    bool shownBeforeHandlers_ = false;
};

}  // namespace platform::ui

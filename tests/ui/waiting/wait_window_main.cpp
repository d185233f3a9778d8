// A window whose button starts a wait without freezing, for the tests that look at it on an X
// server of their own:
//   wait_window <seconds>
// The window "Waiting window" stands at (100, 100), 400 by 300, painted green, with the button
// "Start" at (20, 20), 120 by 40, inside it. Each press prints "start N", waits the given seconds
// and prints "end N".

#include "platform/ui/Application.h"
#include "platform/ui/WaitWithoutFreezing.h"

#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 4;
    platform::ui::Application app(argc, argv);
    QWidget window;
    window.setWindowTitle("Waiting window");
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0, 160, 0));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(100, 100, 400, 300);
    QPushButton button("Start", &window);
    button.setGeometry(20, 20, 120, 40);
    int presses = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        const int press = ++presses;
        std::printf("start %d\n", press);
        std::fflush(stdout);
        platform::ui::WaitWithoutFreezing("Waiting for the test", [seconds] {
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
        });
        std::printf("end %d\n", press);
        std::fflush(stdout);
    });
    window.show();
    return QApplication::exec();
}

// Try-out program of the player: one view in a window.
//   player_window FILE|ADDRESS [--exit-at-end] [--option NAME=VALUE]... [--size WxH] [--filters
//   TEXT] [--input-format NAME] [--region LEFT,TOP,WIDTHxHEIGHT]
// --region registers a desktop region and plays it (the address is its handle; the input format
// becomes "gdi2" unless another is given).
// Space pauses and plays, Left/Right seek 10 s, Up/Down 60 s, `a` switches the sound track.
// With --exit-at-end the program ends when playback finishes and exits with 0 only then. A player
// thread that ended by an error makes the exit status 1 (with --exit-at-end the program then
// ends at once).
// --no-frame-drop shows every picture however late (FrameDrop off), so that a busy machine does
// not make the player skip work. At the end the program writes how many pictures it showed.
// The view takes pictures converted to its painted size (as the video screens' views do);
// --stream-size makes it take them at the stream's size, converted and then scaled by the view.

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/CountingView.h"
#include "client/player/PlayerThread.h"
#include "client/player/engine/AVPlayer.h"
#include "client/player/inputs/OwnInputs.h"
#include "client/player/inputs/ScreenCapWin.h"
#include "client/player/view/AVView.h"
#include "platform/ui/Guard.h"

namespace {

struct Arguments {
    std::string movie;
    bool exitAtEnd = false;
    bool noFrameDrop = false;
    bool streamSize = false;
    std::vector<std::string> options;
    std::string filters;
    int width = 1280;
    int height = 720;
    std::string inputFormat;
    bool region = false;
    int regionLeft = 0, regionTop = 0, regionWidth = 0, regionHeight = 0;
};

bool Parse(int argc, char** argv, Arguments& args) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--exit-at-end") {
            args.exitAtEnd = true;
        } else if (arg == "--no-frame-drop") {
            args.noFrameDrop = true;
        } else if (arg == "--stream-size") {
            args.streamSize = true;
        } else if (arg == "--option" && i + 1 < argc) {
            args.options.emplace_back(argv[++i]);
        } else if (arg == "--filters" && i + 1 < argc) {
            args.filters = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%dx%d", &args.width, &args.height) != 2) return false;
        } else if (arg == "--input-format" && i + 1 < argc) {
            args.inputFormat = argv[++i];
        } else if (arg == "--region" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d,%d,%dx%d", &args.regionLeft, &args.regionTop,
                            &args.regionWidth, &args.regionHeight) != 4)
                return false;
            args.region = true;
        } else if (args.movie.empty() && !arg.starts_with("--")) {
            args.movie = arg;
        } else {
            return false;
        }
    }
    return !args.movie.empty() || args.region;
}

// The keys of the window.
class KeyControl : public QObject {
public:
    explicit KeyControl(TAVPlayer& player) : player_(player) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        platform::ui::Guard([&] {
            switch (key) {
                case Qt::Key_Space:
                    player_.Paused() ? player_.Play() : player_.Pause();
                    break;
                case Qt::Key_Left:
                    Seek(-10);
                    break;
                case Qt::Key_Right:
                    Seek(10);
                    break;
                case Qt::Key_Down:
                    Seek(-60);
                    break;
                case Qt::Key_Up:
                    Seek(60);
                    break;
                case Qt::Key_A:
                    if (player_.AudioStreamCount() > 1)
                        player_.SetAudioStreamIndex((player_.AudioStreamIndex() + 1) %
                                                    player_.AudioStreamCount());
                    break;
                default:
                    break;
            }
        });
        return true;
    }

private:
    void Seek(double seconds) {
        double target = player_.Position() + seconds;
        if (target < 0) target = 0;
        player_.SetPosition(target);
    }
    TAVPlayer& player_;
};

}  // namespace

int main(int argc, char** argv) {
    const char* usage =
        "usage: player_window FILE|ADDRESS [--exit-at-end] [--no-frame-drop] [--stream-size] "
        "[--option NAME=VALUE]... [--size WxH] [--filters TEXT] [--input-format NAME] "
        "[--region LEFT,TOP,WIDTHxHEIGHT] [--help]\n";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            return 0;
        }
    }
    // First, so that Qt takes its own arguments (-geometry ...) out of the list.
    QApplication app(argc, argv);
    Arguments args;
    if (!Parse(argc, argv, args)) {
        std::fputs(usage, stderr);
        return 2;
    }
    int regionHandle = 0;
    if (args.region) {
        regionHandle = TSourceRegistry::Instance().Add(
            TSourceKind::Region,
            std::make_shared<TAVFixedRegion>(args.regionLeft, args.regionTop, args.regionWidth,
                                             args.regionHeight));
        args.movie = std::to_string(regionHandle);
        if (args.inputFormat.empty()) args.inputFormat = "gdi2";
    }
    int status = args.exitAtEnd ? 1 : 0;
    {
        CountingView view;
        view.SetConvertToPaintedSize(!args.streamSize);
        TAVPlayer player;
        player.Options() = args.options;
        player.SetInputFormat(args.inputFormat);
        player.SetVideoFilters(args.filters);
        if (args.noFrameDrop) player.SetFrameDrop(false);
        view.setWindowTitle(QString::fromStdString("player_window - " + args.movie));
        view.resize(args.width, args.height);
        view.SetPlayer(&player);
        KeyControl keys(player);
        view.installEventFilter(&keys);
        view.setFocusPolicy(Qt::StrongFocus);
        view.show();
        if (args.exitAtEnd) {
            player.OnPlaybackFinished = [&](TAVPlayer*) {
                status = 0;
                app.quit();
            };
        }
        // A failed thread leaves the rest playing: the run is then no whole playback.
        const int failuresBefore = PlayerThreadFailures();
        QTimer failureCheck;
        if (args.exitAtEnd) {
            QObject::connect(&failureCheck, &QTimer::timeout, [&] {
                if (PlayerThreadFailures() != failuresBefore) app.quit();
            });
            failureCheck.start(100);
        }
        try {
            player.OpenMovie(args.movie, false, true);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        app.exec();
        std::fprintf(stderr, "display passes per second: %.1f\n", player.FPS());
        std::fprintf(stderr, "pictures shown: %ld\n", view.pictures);
        view.SetPlayer(nullptr);
        player.CloseMovie();
        if (PlayerThreadFailures() != failuresBefore) status = 1;
    }
    TSourceRegistry::Instance().Unregister(regionHandle);
    return status;
}

#include "app/qt/DisplayCheck.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <QString>

namespace {

constexpr int kExitNoDisplay = 1;

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt's own arguments that choose the platform or the X display.
bool HasDisplayArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--")) {
            arg.remove_prefix(1);
        }
        if (arg == "-platform" || arg.starts_with("-platform=") || arg == "-display") {
            return true;
        }
    }
    return false;
}

[[noreturn]] void ExitWithLine(const QString& reason) {
    std::fprintf(stderr, "zeroraz: cannot open the window: %s\n", reason.toLocal8Bit().constData());
    // Straight out: Qt is half started, and nothing has been opened that needs closing.
    std::_Exit(kExitNoDisplay);
}

QString FirstLine(const QString& text) {
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

void ExitUnlessDisplayNamed(int argc, char** argv) {
    if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM") ||
        HasDisplayArgument(argc, argv)) {
        return;
    }
    // A Wayland session may be reached without WAYLAND_DISPLAY (its default socket); let Qt
    // try, and let the guard below report a failure.
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (session != nullptr && std::strcmp(session, "wayland") == 0) {
        return;
    }
    ExitWithLine(QStringLiteral("no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"));
}

QList<TPlatformStartGuard::THeldMessage> TPlatformStartGuard::FHeld;

TPlatformStartGuard::TPlatformStartGuard() : FPrevious(qInstallMessageHandler(&Handle)) {}

TPlatformStartGuard::~TPlatformStartGuard() {
    Release();
}

void TPlatformStartGuard::Release() {
    if (FReleased) {
        return;
    }
    FReleased = true;
    qInstallMessageHandler(FPrevious);
    const QList<THeldMessage> held = std::move(FHeld);
    FHeld.clear();
    for (const THeldMessage& message : held) {
        const QMessageLogContext context(message.File.constData(), message.Line,
                                         message.Function.constData(),
                                         message.Category.constData());
        qt_message_output(message.Type, context, message.Text);
    }
}

void TPlatformStartGuard::Handle(QtMsgType type, const QMessageLogContext& context,
                                 const QString& text) {
    if (type == QtFatalMsg) {
        // A platform's own warning says why ("could not connect to display :9"); failing that,
        // the plugin loader's ("Could not find the Qt platform plugin ..."). Qt's closing fatal
        // message only advises reinstalling.
        const THeldMessage* reason = nullptr;
        for (const THeldMessage& message : FHeld) {
            if (!message.Category.startsWith("qt.qpa")) {
                continue;
            }
            if (message.Category != "qt.qpa.plugin") {
                reason = &message;
                break;
            }
            if (reason == nullptr) {
                reason = &message;
            }
        }
        ExitWithLine(reason != nullptr ? FirstLine(reason->Text)
                                       : QStringLiteral("no Qt platform plugin could be started"));
    }
    FHeld.append({type, QByteArray(context.file), context.line, QByteArray(context.function),
                  QByteArray(context.category), text});
}

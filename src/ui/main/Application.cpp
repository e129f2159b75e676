#include "ui/main/Application.h"

#include "core/platform/ProcessClock.h"
#include "core/platform/Profile.h"
#include "core/platform/SingleInstance.h"
#include "core/platform/WholeFile.h"
#include "ui/main/EditorHooks.h"
#include "ui/main/MainWindow.h"
#include "ui/widgets/Prompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmap>
#include <QScrollArea>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <functional>

namespace {

// How long a start waits for the single-instance lock before it gives up.
constexpr int kSingleInstanceWaitMs = 100;
// The exit status when another copy was running or the picture could not be saved.
constexpr int kFailureExit = 1;
// Notices the first paint of the window and calls back once painting has finished.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* window, std::function<void()> painted)
        : QObject(window), m_painted(std::move(painted)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued, so that the paint itself is part of the time.
            QTimer::singleShot(0, this, m_painted);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_painted;
    bool m_seen = false;
};

} // namespace

std::optional<Application::Options> Application::parseArguments(const QStringList& arguments,
                                                                QString& error) {
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        if (arg == u"--language-id") {
            bool ok = false;
            const int id = i + 1 < arguments.size() ? arguments.at(i + 1).toInt(&ok) : 0;
            if (!ok || id <= 0) {
                error = QStringLiteral("--language-id needs a language id such as 1041 or 1033");
                return std::nullopt;
            }
            options.languageId = id;
            ++i;
        } else if (arg == u"--measure-startup") {
            options.measureStartup = true;
        } else if (arg == u"--grab") {
            if (i + 1 >= arguments.size() || arguments.at(i + 1).isEmpty()) {
                error = QStringLiteral("--grab needs the name of a PNG file");
                return std::nullopt;
            }
            options.grabPath = arguments.at(++i);
        } else if (!arg.startsWith(u'-') && options.openPath.isEmpty()) {
            options.openPath = arg;
        } else {
            error = QStringLiteral("unknown option: %1\nusage: queldbld [--language-id N] "
                                   "[--measure-startup] [--grab FILE.png] [SETTING-FILE]")
                        .arg(arg);
            return std::nullopt;
        }
    }
    return options;
}

Application::Application() : Application(Options{}) {}

Application::Application(Options options)
    : m_options(std::move(options)), m_images(std::make_unique<ImageSet>()) {}

Application::~Application() {
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
    }
}

bool Application::initInstance() {
    // The toolkit's application object stands for the common controls, COM, the framework, the
    // sockets and control hosting: each of them needs nothing more here.
    if (!acquireSingleInstance() && m_instance->failure() == SingleInstance::Failure::Unusable) {
        // Not a second start: no other copy is turned away, and this one cannot tell.
        const Locale locale =
            localeFromLanguageId(m_options.languageId.value_or(systemDefaultLanguageId()));
        const QString where = m_instance->lockFilePath().isEmpty()
                                  ? QStringLiteral("queldbld-UID")
                                  : shownFileName(m_instance->lockFilePath());
        Prompter::instance().warn(
            nullptr, QString::fromUtf8(kLockUnusableMessage.pick(locale.uiLang)).arg(where));
        m_exitCode = kFailureExit;
        return false;
    }
    if (!m_instance->isHeld()) {
        // The running copy opens a file given to this start, as it opens any other, and comes to
        // the front with it: that is all this start had to do.
        if (!m_options.openPath.isEmpty() &&
            m_instance->handOver(QFileInfo(m_options.openPath).absoluteFilePath())) {
            return false;
        }
        Prompter::instance().plain(nullptr, QStringLiteral("Already it is triggered!!"));
        m_exitCode = kFailureExit;
        return false;
    }
    QCoreApplication::setApplicationName(QString::fromUtf16(Profile::kKey));
    chooseLanguage();
    // The recorder link keeps no state between exchanges, so there is nothing to reset.
    runMainWindow();
    return false;
}

int Application::exitInstance() {
    return m_exitCode;
}

bool Application::acquireSingleInstance() {
    m_instance = std::make_unique<SingleInstance>(QString::fromUtf16(kSingleInstanceName),
                                                  m_options.lockFolder);
    return m_instance->tryAcquire(kSingleInstanceWaitMs);
}

void Application::chooseLanguage() {
    // The system's language, not the user's, decides; it stays fixed for the run.
    const int languageId = m_options.languageId.value_or(systemDefaultLanguageId());
    m_locale = localeFromLanguageId(languageId);
    m_codec = std::make_unique<DeviceText>(m_locale);
    m_codePage = std::make_unique<LocalCodePage>(m_locale);
    if (m_locale.japanese()) {
        loadToolkitTranslations();
    }
}

void Application::loadToolkitTranslations() {
    // The toolkit's own folder, or a "translations" folder beside a deployed program.
    const QString folders[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                               QCoreApplication::applicationDirPath() +
                                   QStringLiteral("/translations")};
    for (const QString& folder : folders) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"),
                             QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator.get());
            m_translator = std::move(translator);
            m_toolkitTranslated = true;
            return;
        }
    }
}

int Application::runMainWindow() {
    if (!m_codec) {
        chooseLanguage();
    }
    MainWindow dlg(*m_images, *m_codec, *m_codePage, standardBuilderHooks());
    // Paths that arrive before the window runs wait in the event loop until it does.
    if (m_instance) {
        m_listening =
            m_instance->listen([&dlg](const QString& path) { dlg.openHandedOverFile(path); });
    }
    if (!m_options.openPath.isEmpty()) {
        // Once the window is up, so that a refusal is shown over it.
        QTimer::singleShot(0, &dlg,
                           [&dlg, path = m_options.openPath] { dlg.openSettingFile(path); });
    }
    if (!m_options.grabPath.isEmpty()) {
        // Once the window is shown: a picture needs no paint on screen, which a system without a
        // display may never send.
        QTimer::singleShot(0, &dlg, [this, &dlg] {
            // The whole window, also where a small screen lets only part of it show.
            QWidget* whole = dlg.contentScroller() ? dlg.contentScroller()->widget() : &dlg;
            m_grabSaved = whole->grab().save(m_options.grabPath);
            if (!m_grabSaved) {
                std::fprintf(stderr, "queldbld: cannot save %s\n", qPrintable(m_options.grabPath));
                m_exitCode = kFailureExit;
            }
            dlg.done(QDialog::Accepted);
        });
    }
    if (m_options.measureStartup && m_options.grabPath.isEmpty()) {
        new FirstPaint(&dlg, [this, &dlg] {
            // From the process's creation, so that loading the program counts too.
            m_startupMs = msSinceProcessStart();
            std::printf("startup to window shown and painted: %.1f ms\n", *m_startupMs);
            std::fflush(stdout);
            dlg.done(QDialog::Accepted);
        });
    }
    const int result = dlg.exec();
    if (m_instance) {
        m_instance->stopListening();
    }
    m_listening = false;
    return result;
}

#pragma once

// The program's entry: makes sure only one copy runs, decides once in which language the program
// speaks, and runs the main settings window modally. When the window closes the program ends.

#include "core/platform/LocalCodePage.h"
#include "core/platform/Locale.h"
#include "core/record/DeviceText.h"
#include "core/record/SettingImage.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QTranslator;
class MainWindow;

class SingleInstance;

class Application {
public:
    struct Options {
        // Assumed system default language id (engineers and tests); detected when unset.
        std::optional<int> languageId;
        // Show the window, report how long it took to appear painted, and end.
        bool measureStartup = false;
        // Show the window, save a picture of it to this file, and end.
        QString grabPath;
        // A setting file to read as the window opens (the file manager's "open with").
        QString openPath;
        // Where the single-instance lock lives; the platform's default folder when empty.
        QString lockFolder;
    };

    // Reads the command line (the program's name first). nullopt, with the text for the user in
    // `error`, for anything it does not know.
    static std::optional<Options> parseArguments(const QStringList& arguments, QString& error);

    Application();
    explicit Application(Options options);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The start-up sequence, then the main window modally. Returns false: nothing runs after it.
    bool initInstance();
    // The process exit status: 0, or 1 when another copy was running (and took no file).
    int exitInstance();

    const Locale& locale() const { return m_locale; }
    int uiLang() const { return m_locale.uiLang; }
    ImageSet& images() { return *m_images; }
    // Whether the toolkit's own Japanese texts were loaded.
    bool toolkitTranslated() const { return m_toolkitTranslated; }
    // False when a picture was asked for and could not be saved.
    bool grabSaved() const { return m_grabSaved; }
    // The milliseconds from the process's creation to the window shown and painted (measuring runs
    // only).
    std::optional<double> startupMs() const { return m_startupMs; }
    // Whether the running window takes files from later starts.
    bool listening() const { return m_listening; }

    // Steps of the start-up sequence, public so that they can be checked one by one.
    bool acquireSingleInstance();
    void chooseLanguage();
    int runMainWindow();

private:
    void loadToolkitTranslations();

    Options m_options;
    Locale m_locale;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<DeviceText> m_codec;
    std::unique_ptr<LocalCodePage> m_codePage;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<ImageSet> m_images;
    bool m_toolkitTranslated = false;
    bool m_grabSaved = true;
    std::optional<double> m_startupMs;
    bool m_listening = false;
    int m_exitCode = 0;
};

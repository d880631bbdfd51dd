/*
 * Reads the argument list into a CCommandLineInfo in one pass: help and version words set their
 * flags, switches go through IsSwitch to ParseParamFlag, and the first remaining non-empty
 * argument becomes the file to open. PrintHelpOrVersion then writes whichever text was asked for
 * to standard output.
 */
#include "framework/CommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

namespace {

void ParseParamFlag(const QString& flag, CCommandLineInfo& info) {
    if (flag.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0) {
        info.m_bRunEmbedded = true;
        info.m_bShowSplash = false;
    } else if (flag.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0) {
        info.m_bRunAutomated = true;
        info.m_bShowSplash = false;
    }
}

// "-" always starts a switch. "/" starts one only before a plain word ("/Embedding") that names
// nothing on disk: on this system "/" also starts every absolute path, and "/home/x.wav",
// "/x.wav" or an existing "/notes" name files.
bool IsSwitch(const QString& argument) {
    // A lone "-" or "/" is no switch and falls through to the file-name branch.
    if (argument.size() < 2)
        return false;
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    if (!argument.startsWith(QLatin1Char('/')))
        return false;
    // Every character after "/" must be a letter or digit: "/x.wav" stops at "." and "/home/x" at
    // its second "/".
    for (qsizetype i = 1; i < argument.size(); ++i) {
        if (!argument[i].isLetterOrNumber())
            return false;
    }
    // A plain word that exists on disk, such as "/bin", stays a path.
    return !QFileInfo::exists(argument);
}

} // namespace

void ParseCommandLine(const QStringList& arguments, CCommandLineInfo& info) {
    // Index 0 is the program's name and is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // Tested before IsSwitch, so "-h" or "-v" never reaches ParseParamFlag.
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h") ||
            argument == QLatin1String("-?")) {
            info.m_bShowHelp = true;
        } else if (argument == QLatin1String("--version") || argument == QLatin1String("-v")) {
            info.m_bShowVersion = true;
        } else if (IsSwitch(argument)) {
            // mid(1) drops only one sign: "--Embedding" gives "-Embedding", which matches neither
            // switch.
            ParseParamFlag(argument.mid(1), info);
        } else if (info.m_strFileName.isEmpty() && !argument.isEmpty()) {
            info.m_strFileName = argument;
            info.m_nShellCommand = CCommandLineInfo::FileOpen;
        }
    }
}

QString CommandLineHelpText() {
    // %1 becomes the application's name in lower case.
    return QStringLiteral(
               "Usage: %1 [options] [file]\n"
               "Encodes WAV files to MP3 and rips audio CDs.\n"
               "\n"
               "Options:\n"
               "  -h, --help                 Displays this help.\n"
               "  -v, --version              Displays version information.\n"
               "  -Embedding, -Automation    Starts without the splash screen (also after \"/\",\n"
               "                             in any letter case).\n"
               "\n"
               "Arguments:\n"
               "  file                       The file to open as the document.\n")
        .arg(QCoreApplication::applicationName().toLower());
}

bool PrintHelpOrVersion(const CCommandLineInfo& info) {
    if (!info.m_bShowHelp && !info.m_bShowVersion)
        return false;
    // Help wins when both are asked: "-v -h" prints only the help.
    const QString text = info.m_bShowHelp
                             ? CommandLineHelpText()
                             : QCoreApplication::applicationName() + QLatin1Char(' ') +
                                   QCoreApplication::applicationVersion() + QLatin1Char('\n');
    // Encoded in the local 8-bit encoding for the console.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return true;
}

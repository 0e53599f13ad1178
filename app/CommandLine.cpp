#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace hostrake {

QStringList filesToOpen(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Turns lists of URLs into the distinct domains they "
                                            "point at."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"),
                                 QCoreApplication::translate("main", "Text files of URLs to load."),
                                 QStringLiteral("[FILE...]"));
    parser.process(arguments);
    // The window may change its working folder later; a relative name means
    // the folder the program was started in.
    QStringList files;
    for (const QString& name : parser.positionalArguments())
        files.append(QFileInfo(name).absoluteFilePath());
    return files;
}

} // namespace hostrake

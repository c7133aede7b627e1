// mklibrary: builds the installed library from data/ and lists an installed one.
//
//   mklibrary build <data folder> <program folder>
//   mklibrary list <program folder>

#include "core/CellFilePassword.h"
#include "mklibrary/LibraryBuilder.h"
#include "mklibrary/LibraryListing.h"
#include "platform/table/TableError.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

int usage()
{
    std::fputs("usage: mklibrary build <data> <program folder>\n"
               "       mklibrary list <program folder>\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() == 3 && args[0] == "build") {
            // Templates are saved with the program's own worksheet password.
            LibraryBuilder(args[1], args[2], GetBuiltInCellPassword()).build();
            return 0;
        }
        if (args.size() == 2 && args[0] == "list") {
            for (const QString& line :
                 LibraryListing::list(QDir(args[1]).filePath("lib"), "tolvane.DB"))
                std::printf("%s\n", line.toUtf8().constData());
            return 0;
        }
        return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mklibrary: %s\n", e.what());
        return 1;
    }
}

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tolvane"));
    QApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
    QTextStream(stdout) << QStringLiteral("岱衡施工资料管理系统 ") << TOLVANE_VERSION << Qt::endl;
    return 0;
}

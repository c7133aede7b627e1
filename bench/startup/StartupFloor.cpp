// The floor of bench_startup: a bare Qt main window with a menu, a tool bar, a status bar and
// a tree of as many items as the project has nodes, started the way the program starts.
//
//   startup_floor [items]

#include "app/mainwindow/StartupProbe.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <cstdlib>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 0;
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("打开工程"));
    window.addToolBar(QStringLiteral("工程"))->addAction(QStringLiteral("保存工程"));
    window.statusBar()->showMessage(QStringLiteral("就绪"));
    auto* tree = new QTreeWidget(&window);
    QTreeWidgetItem* folder = nullptr;
    for (int i = 0; i < items; ++i) {
        if (i % 10 == 0) {
            folder = new QTreeWidgetItem(tree, {QStringLiteral("分部%1").arg(i / 10)});
            folder->setExpanded(true);
        }
        new QTreeWidgetItem(folder, {QStringLiteral("工作表%1").arg(i)});
    }
    window.setCentralWidget(tree);
    StartupProbe::watch(window);
    window.showMaximized();
    return QApplication::exec();
}

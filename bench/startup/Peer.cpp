// The start-up benchmark's own Qt programs, started beside the game: `tappomat_startup_peer comparable|bare`.
// SPDX-License-Identifier: MIT
//
// comparable: what a Qt program with the game's widgets costs to start: a
// window of the game's size with a menu bar of two items, 17 buttons and a
// label, in Qt's own style and font. bare: an empty window of that size.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

#include <cstring>

namespace {

constexpr int kWidth = 289;
constexpr int kHeight = 324; // the game's client area with its menu bar
constexpr int kButtons = 17;
constexpr int kColumns = 4;

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Qt peer"));
    if (!bare) {
        auto* layout = new QGridLayout(&window);
        auto* menu = new QMenuBar(&window);
        menu->addAction(QStringLiteral("開始(&S)"));
        menu->addAction(QStringLiteral("終了(&E)"));
        layout->setMenuBar(menu);
        for (int i = 0; i < kButtons; ++i)
            layout->addWidget(new QPushButton(QStringLiteral("PUSH!!")), i / kColumns, i % kColumns);
        layout->addWidget(new QLabel(QStringLiteral("Score = 0")), kButtons / kColumns + 1, 0, 1, kColumns);
    }
    window.setFixedSize(kWidth, kHeight);
    window.show();
    return QApplication::exec();
}

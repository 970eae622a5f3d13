// The floor of the start-up measure: a bare Qt window holding one combo box,
// of the program's window size, linking Qt Widgets alone; ended at its first
// paint (see firstpaint.h).
#include "firstpaint.h"

#include <QApplication>
#include <QComboBox>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *combo = new QComboBox(&window);
    combo->addItem(QStringLiteral("Подача"));
    layout->addWidget(combo);
    layout->addStretch();
    window.resize(1191, 842);
    window.show();
    return runToFirstPaint(&window);
}

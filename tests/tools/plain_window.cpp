// A plain toolkit program for the end-to-end checks: one window, "Plain
// Window", with one button, "Plain Button", and nothing of the program's own.
#include <QApplication>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Plain Window");
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPushButton("Plain Button", &window));
    window.show();
    return application.exec();
}

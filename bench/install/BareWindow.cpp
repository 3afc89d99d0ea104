// The peer of the installer's start-up figure: a program that only shows one QML window.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.load(QString::fromLocal8Bit(argc > 1 ? argv[1] : "bare.qml"));
  return engine.rootObjects().isEmpty() ? 1 : app.exec();
}

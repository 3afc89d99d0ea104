// Stand-in for the Zaza Zivezuva application inside the sample package: it shows a window named
// after the product and records each start (time, process id, folder) in the user's data folder,
// so that an installation can be checked from outside.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSharedMemory>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>
#include <csignal>

namespace {

// A request to end (SIGTERM, SIGINT) ends the event loop, so the instance segment is released
// on the way out instead of outliving the product.
std::atomic<bool> endRequested{false};
extern "C" void RequestEnd(int) { endRequested = true; }

void RecordStart() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                   "/Zaza Zivezuva";
  QDir().mkpath(folder);
  QFile log(folder + "/launches.log");
  if (!log.open(QIODevice::Append | QIODevice::Text)) return;
  QTextStream out(&log);
  out.setCodec("UTF-8");
  out << QDateTime::currentDateTime().toString(Qt::ISODate) << '\t'
      << QCoreApplication::applicationPid() << '\t' << QDir::currentPath() << '\t'
      << QCoreApplication::applicationFilePath() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Held while the product runs, as the real product does: the installer and the uninstaller
  // see it and leave the running product's files alone.
  QSharedMemory instance(QStringLiteral("ZazaZivezuva"));
  if (!instance.create(1)) {
    // A segment left by a product that was killed is taken over.
    instance.attach();
  }
  std::signal(SIGTERM, RequestEnd);
  std::signal(SIGINT, RequestEnd);
  QTimer endWatch;
  QObject::connect(&endWatch, &QTimer::timeout, [] {
    if (endRequested) QCoreApplication::quit();
  });
  endWatch.start(50);
  RecordStart();

  QWidget window;
  window.setWindowTitle("Zaza Zivezuva");
  window.setStyleSheet("background:#14121f; color:#f2f0ff;");
  auto* layout = new QVBoxLayout(&window);
  auto* title = new QLabel("Zaza Zivezuva");
  title->setStyleSheet("font-size:28px; font-weight:600; color:#ff3d7f;");
  auto* line = new QLabel("Ready to go live.");
  line->setStyleSheet("font-size:14px; color:#b9b4d6;");
  layout->addWidget(title, 0, Qt::AlignHCenter);
  layout->addWidget(line, 0, Qt::AlignHCenter);
  window.resize(420, 180);
  window.show();
  return app.exec();
}

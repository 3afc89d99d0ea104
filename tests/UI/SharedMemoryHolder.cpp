// Holds a shared-memory segment under the product's key, the way the running product does, until
// its standard input closes.
#include <QSharedMemory>
#include <QString>

#include <iostream>
#include <string>

int main() {
  QSharedMemory segment(QString::fromLatin1("ZazaZivezuva"));
  if (!segment.create(64)) {
    std::cout << "error:" << segment.errorString().toStdString() << std::endl;
    return 1;
  }
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
  }
  return 0;
}

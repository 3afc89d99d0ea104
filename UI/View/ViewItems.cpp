/*
 * Thin helpers used by the views. Both take null input and then return null or do nothing.
 */
#include "UI/View/ViewItems.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

QQuickItem* FindViewItem(QQuickWindow* window, const char* objectName) {
  if (window == nullptr) return nullptr;
  // findChild returns the first match it finds, so when two items share a name only one is
  // returned. The name is read as Latin-1.
  return window->findChild<QQuickItem*>(QString::fromLatin1(objectName),
                                        Qt::FindChildrenRecursively);
}

void SetItemText(QQuickItem* item, const std::string& text) {
  if (item != nullptr) item->setProperty("text", QVariant(QString::fromStdString(text)));
}

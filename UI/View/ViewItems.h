// Small helpers shared by the views: finding items and setting their properties.
#pragma once

#include <string>

class QQuickItem;
class QQuickWindow;

// The item named `objectName` anywhere under `window`; null without window or item.
QQuickItem* FindViewItem(QQuickWindow* window, const char* objectName);

// Sets the item's "text" from UTF-8; nothing without an item.
void SetItemText(QQuickItem* item, const std::string& text);

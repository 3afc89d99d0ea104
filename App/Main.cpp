// The installer's main translation unit: it names every component, in registration order, before
// any other translation unit does.
#include "Framework/SearchPaths.h"
#include "Locale/LocaleMapping.h"
#include "UI/View/Timer.h"
#include "UI/Ctrl/QuickInstallWndViewCtrl.h"
#include "UI/Ctrl/CustomInstalWndViewCtrl.h"
#include "App/InstallerApp.h"

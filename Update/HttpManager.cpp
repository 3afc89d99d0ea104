#include "Update/HttpManager.h"

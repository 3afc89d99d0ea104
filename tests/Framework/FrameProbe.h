// Two probe components; every translation unit that includes this header names them.
#pragma once

#include "Framework/Application.h"

void FirstStart();
void FirstExit();
void MainStart();
void MainExit();

ZAZA_MODULE_HOOKS(ProbeFirst, FirstStart, FirstExit)
ZAZA_MODULE_HOOKS(ProbeMain, MainStart, MainExit)

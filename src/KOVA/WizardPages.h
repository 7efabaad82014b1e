#pragma once
// The eight wizard pages, for the code that makes and drives them.
#include "ChooseCommissionF.h"
#include "ChooseGoalF.h"
#include "ContractSizeF.h"
#include "CorrectSampleF.h"
#include "ImportTradesF.h"
#include "ShowCapitalAnalysisF.h"
#include "ViewPLHistF.h"
#include "WelcomeF.h"

#pragma once
// The keys of the futures-group tree: the groups of the candidate markets with every missing
// ancestor group, each group once, in the order a tree shows them. Free of widgets.
#include "Util/CString.h"
#include "Util/ScalingList.h"

// The root's empty key first, then the given keys ("|" between levels) with each missing ancestor
// group added, every group once (compared without regard to case; a market without a group joins
// the root) and each directly after its parent or its parent's earlier subgroups.
ScalingList<CString> FuturesGroupTreeKeys(const ScalingList<CString>& groupKeys);

// The key of a group's parent: the key without its last level ("" for a first-level group).
CString ParentGroupKey(const CString& key);

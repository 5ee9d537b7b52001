#pragma once

#include <memory>
#include <vector>

class QXContactDataModel;

// Sorts contacts in the order of their compare(): each contact's sort key is read once and
// collated once, so a list of thousands sorts in one pass over precomputed keys. Stable.
void QXSortContactsByCompare(std::vector<std::shared_ptr<QXContactDataModel>>& contacts);

// The numbered text listings the indication command shows before the user
// picks a subscription, a filter or a filter collection.
#pragma once

#include "cim/services/classes/CIM_FilterCollection.h"

#include <cstddef>
#include <vector>

namespace vantrel {

// Every subscription of the system, numbered from 0; how many were listed.
std::size_t printSubscriptionListing();

// Every indication filter of the system, numbered from 0.
void printIndicationFilters();

// The collections the caller enumerated, numbered from 0.
void printFilterCollectionListing(const std::vector<pelk::CIM_FilterCollection>& collections);

}  // namespace vantrel

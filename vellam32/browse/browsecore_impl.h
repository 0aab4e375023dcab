// The members of BrowseCore<K>, included by the unit of each kind, which
// instantiates the core for its K. Nothing else includes this file. The
// members stand in one header per group: the view (opening, tabs, rows), the
// settled page, the filters, the places (locators, marks, bookmark, context)
// and the professional search.
#pragma once

#include "vellam32/browse/browsecore_filters_impl.h"
#include "vellam32/browse/browsecore_page_impl.h"
#include "vellam32/browse/browsecore_places_impl.h"
#include "vellam32/browse/browsecore_prosearch_impl.h"
#include "vellam32/browse/browsecore_view_impl.h"

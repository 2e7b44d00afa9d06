#pragma once
// The shared grid, in one include: columns and footer cells, the model behind
// it and the view (see ui/kit/grid/).
#include "ui/kit/grid/GridColumn.h"
#include "ui/kit/grid/GridModel.h"
#include "ui/kit/grid/GridView.h"

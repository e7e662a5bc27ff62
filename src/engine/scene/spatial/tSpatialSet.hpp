#pragma once

// One spatial set of a scene graph: the tree of its objects and the objects that moved since the
// last refresh, in the order they were marked (each at most once).

#include "engine/scene/spatial/tDynamicQuadtree.hpp"

namespace Ekr
{
class tSpatialSet : public tDynamicQuadtree
{
public:
    tGrowableArray<tSpatialObject*> mMoved;
};
} // namespace Ekr

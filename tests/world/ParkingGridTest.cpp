// The parking grid on its own: the car's window at the grid's edges and beyond, for waking and
// for the sphere questions.
#include "LevelTestSupport.h"

#include "world/level/PObjectCollector.h"
#include "world/level/PParkingGrid.h"

#include <gtest/gtest.h>

#include <cmath>

// A 200 x 200 grid (x and y in -100..100) with one object parked; the car somewhere. Waking
// takes what lies within 80 of the car; the sphere around the object finds it while its cell is
// in the car's window, however far the car. A car whose position is not a number has no window.
TEST(ParkingGrid, TheCarsWindowAtTheEdgesAndBeyond)
{
    const float nan = std::nanf("");
    const struct { Vec3 car, object; bool woken, found; } cases[] = {
        {{0, 0, 0}, {-79, 0, 0}, true, true},
        {{0, 0, 0}, {-85, 0, 0}, false, false},       // its column lies left of the window
        {{-170, 0, 0}, {-95, 0, 0}, true, true},      // a car beyond the low edge still reaches in
        {{-185, 0, 0}, {-99, 0, 0}, false, true},     // its cell in the window, the car 86 away
        {{-195, 0, 0}, {-99, 0, 0}, false, false},    // the window ends before the first column
        {{170, 0, 0}, {95, 0, 0}, true, true},
        {{178.5f, 0, 0}, {98, 0, 0}, false, true},    // 80.5 away
        {{185, 0, 0}, {99, 0, 0}, false, false},      // the window starts past the last column
        {{nan, 0, 0}, {-95, 0, 0}, false, false},
        {{0, nan, 0}, {0, -95, 0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "car " << c.car.x << ", " << c.car.y);
        CPParkingGrid grid;
        grid.SetExtent(200, 200);
        grid.Park(BoxNode("crate", c.object));
        CPObjectList found;
        CPObjectCollector collector(found);
        grid.VisitNear(c.car, 80.0f, c.object, 2.0f, collector);
        EXPECT_EQ(found.size(), c.found ? 1u : 0u);
        found.clear();
        CPObjectList woken;
        grid.TakeNear(c.car, 80.0f, woken);
        EXPECT_EQ(woken.size(), c.woken ? 1u : 0u);
        const int cell = grid.GetCell(c.object.x, c.object.y);
        EXPECT_EQ(grid.GetParked(cell).size(), c.woken ? 0u : 1u) << "taken out of its cell";
    }
}

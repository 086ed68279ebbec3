#pragma once

namespace ostrel {

// The program's start-up: data folder, former database, log folder, shell and its loop.
// Ends the process from inside the loop; returns only the exit code to hand to exit().
int run(int argc, char** argv);

}  // namespace ostrel

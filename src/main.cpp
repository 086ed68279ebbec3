/*
 * Runs the program and exits with the status run returns.
 */
#include <cstdlib>

#include "lib/run.hpp"

int main(int argc, char** argv) {
  std::exit(ostrel::run(argc, argv));
}

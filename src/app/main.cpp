/*
 * Parses the command line, prints what the parser left to print, and starts the game only when
 * there are options to run with.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  busline::ParsedCommandLine parsed = busline::parse_command_line(args);
  std::cout << parsed.out;
  std::cerr << parsed.err;
  if (!parsed.options) return parsed.exit_code;
  return busline::run_game(*parsed.options);
}

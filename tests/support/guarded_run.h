#pragma once
// Converts one input like Convert, but an error that ends the run is caught
// and kept, with whatever the reader wrote before it.
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "run/run.h"
#include "support/fixture.h"

namespace tessaline::test {

struct GuardedConversion {
  std::vector<std::string> Body;
  ScriptedHost Host;
  // What ended the run, without the name of the file it concerns (the test's
  // own input or output); empty if nothing did.
  std::string Error;
};

inline GuardedConversion ConvertGuarded(const std::string& name, const std::string& bytes,
                                        const std::function<void(ScriptedHost&)>& setup = {}) {
  TempDir dir;
  GuardedConversion result;
  result.Host.Files = {dir.Write(name, bytes)};
  result.Host.SaveName = dir.Path("out.bdy");
  result.Host.Temp = dir.Root().string();
  result.Host.Filter = 6;  // asks the units question; the answer is degrees
  if (setup) setup(result.Host);
  uint8_t fileType = 0;
  try {
    test::Run(result.Host, fileType);
  } catch (const InputError& e) {
    result.Error = e.Reason();
  } catch (const std::exception& e) {
    result.Error = e.what();
  }
  result.Body = Body(dir.Path("out.bdy"));
  return result;
}

}  // namespace tessaline::test

// Sets (or with a null value removes) an environment variable for the
// lifetime of the object; the old value comes back afterwards.
#pragma once

#include <cstdlib>
#include <string>

class CScopedEnv {
  public:
    CScopedEnv(const char* name, const char* value) : name(name) {
        const char* old = std::getenv(name);
        hadOld = old != nullptr;
        if (hadOld) {
            oldValue = old;
        }
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~CScopedEnv() {
        if (hadOld) {
            setenv(name.c_str(), oldValue.c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

  private:
    std::string name;
    bool hadOld = false;
    std::string oldValue;
};

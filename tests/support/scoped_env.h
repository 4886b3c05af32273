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
        Set(name, value);
    }
    ~CScopedEnv() { Set(name.c_str(), hadOld ? oldValue.c_str() : nullptr); }
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

  private:
    static void Set(const char* name, const char* value) {
#ifdef _WIN32
        // MinGW has no setenv; an empty value removes the variable.
        _putenv_s(name, value != nullptr ? value : "");
#else
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
#endif
    }

    std::string name;
    bool hadOld = false;
    std::string oldValue;
};

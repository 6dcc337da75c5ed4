// Sets (or, with nullptr, removes) an environment variable of the test process for one scope,
// and brings back what it was on leaving it.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class EnvironmentVariable {
public:
    EnvironmentVariable(std::string name, const char* value) : name_(std::move(name))
    {
        if (const char* old = std::getenv(name_.c_str()))
            old_ = old;
        set(value);
    }
    ~EnvironmentVariable() { set(old_ ? old_->c_str() : nullptr); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void set(const char* value) const
    {
#ifdef _WIN32
        _putenv_s(name_.c_str(), value ? value : ""); // an empty value removes it
#else
        value ? setenv(name_.c_str(), value, 1) : unsetenv(name_.c_str());
#endif
    }

    std::string name_;
    std::optional<std::string> old_;
};

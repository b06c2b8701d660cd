// PSingleton.h - registration of the engine's singletons.
//
// The constructor stores the object in its class's global pointer and the destructor clears it,
// so a test can build and tear down each singleton; code that may run without one checks
// GetInstance() for null.
#pragma once

template <class T>
class CPSingleton {
public:
    static T* GetInstance() { return s_instance; }

protected:
    CPSingleton() { s_instance = static_cast<T*>(this); }
    ~CPSingleton()
    {
        if (s_instance == static_cast<T*>(this))
            s_instance = nullptr;
    }
    CPSingleton(const CPSingleton&) = delete;
    CPSingleton& operator=(const CPSingleton&) = delete;

private:
    static inline T* s_instance = nullptr;
};

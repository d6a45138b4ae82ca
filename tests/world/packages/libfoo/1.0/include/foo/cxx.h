/*
 * Declares the C++ Engine class, visible only when compiled as C++.
 */
#ifndef FOO_CXX_H
#define FOO_CXX_H

#include "types.h"

#ifdef __cplusplus
namespace foo {

class Engine {
public:
    int run(int steps) const;
    void stop();
private:
    int m_steps;
};

}
#endif

#endif

// The one source of the target that builds the precompiled Qt headers (CMakeLists.txt).

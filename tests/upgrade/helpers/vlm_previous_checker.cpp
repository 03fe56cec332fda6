// The activity checker of an earlier release, for the upgrade's lifecycle tests: the
// checker's own entry file (vlm_previous_checker.cmake adds it) built with the file version
// 1.1.0.0, so that its program file differs from the checker the upgrade carries.

// The precompiled Qt headers are built once in this holder target; the project's targets reuse them.

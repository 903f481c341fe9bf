"""Bazel's built-in Java rules under the names of @rules_java//java:defs.bzl."""

java_import = native.java_import
java_runtime = native.java_runtime
java_toolchain = native.java_toolchain

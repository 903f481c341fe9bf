"""The configuration of a toolchain of Debian's aarch64-linux-gnu compilers."""

load("@bazel_tools//tools/build_defs/cc:action_names.bzl", "ACTION_NAMES")
load("@bazel_tools//tools/cpp:cc_toolchain_config_lib.bzl", "feature", "flag_group", "flag_set", "tool_path")

_TOOLS = ["ar", "cpp", "gcc", "gcov", "ld", "nm", "objdump", "strip"]

def _impl(ctx):
    # Programs that are partly C++ link its runtime, as Bazel's own
    # toolchains do.
    link_runtime = feature(
        name = "link_runtime",
        enabled = True,
        flag_sets = [flag_set(
            actions = [ACTION_NAMES.cpp_link_executable],
            flag_groups = [flag_group(flags = ["-lstdc++", "-lm"])],
        )],
    )
    return cc_common.create_cc_toolchain_config_info(
        ctx = ctx,
        toolchain_identifier = "aarch64-linux-gnu",
        host_system_name = "local",
        target_system_name = "aarch64-linux-gnu",
        target_cpu = "aarch64",
        target_libc = "glibc",
        compiler = "gcc",
        abi_version = "gcc",
        abi_libc_version = "glibc",
        features = [link_runtime],
        tool_paths = [tool_path(name = tool, path = "/usr/bin/aarch64-linux-gnu-" + tool) for tool in _TOOLS],
        cxx_builtin_include_directories = [
            "/usr/lib/gcc-cross/aarch64-linux-gnu",
            "/usr/aarch64-linux-gnu/include",
            "/usr/include",
        ],
    )

toolchain_config = rule(implementation = _impl, provides = [CcToolchainConfigInfo])

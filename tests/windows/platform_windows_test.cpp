// What the platform layer owes to Windows alone.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>

#include <cerrno>
#include <filesystem>

#include "engine/context.h"
#include "platform/platform.h"
#include "support/fixture.h"

namespace tessaline {
namespace {

// Another program holding the file without sharing is "File access denied",
// as a file without write permission is on Linux.
TEST(WindowsPlatform, FileInUseIsAccessDenied) {
  test::TempDir dir;
  const std::string path = dir.Write("busy.bdy", "");
  const HANDLE held = ::CreateFileW(platform::NativePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (const char* mode : {"rb", "wb"}) {
    errno = 0;
    std::FILE* f = platform::OpenFile(path, mode);
    EXPECT_EQ(f, nullptr) << mode;
    if (f != nullptr) std::fclose(f);
    EXPECT_EQ(SystemFailure(errno, path).Code, kFileAccessDenied) << mode;
  }
  ::CloseHandle(held);
}

bool UnderWine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// The folder gets its own protected access list with this user alone in it,
// not the permissions of a shared temporary folder it lies in.
TEST(WindowsPlatform, PrivateFolderAdmitsThisUserAlone) {
  if (UnderWine()) GTEST_SKIP() << "Wine keeps no access lists: it shows the Unix folder mode as one";
  const std::string folder = platform::MakePrivateFolder("tessaline-platform");
  ASSERT_FALSE(folder.empty());
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(platform::NativePath(folder).c_str(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  ::GetSecurityDescriptorControl(descriptor, &control, &revision);
  EXPECT_TRUE(control & SE_DACL_PROTECTED);
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 1);
  void* ace = nullptr;
  ASSERT_TRUE(::GetAce(dacl, 0, &ace));
  const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);

  HANDLE token = nullptr;
  ASSERT_TRUE(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token));
  alignas(TOKEN_USER) unsigned char user[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  ASSERT_TRUE(::GetTokenInformation(token, TokenUser, user, sizeof user, &size));
  ::CloseHandle(token);
  EXPECT_TRUE(::EqualSid(const_cast<DWORD*>(&allowed->SidStart), reinterpret_cast<TOKEN_USER*>(user)->User.Sid));
  ::LocalFree(descriptor);
  std::error_code ec;
  std::filesystem::remove_all(platform::NativePath(folder), ec);
}

}  // namespace
}  // namespace tessaline

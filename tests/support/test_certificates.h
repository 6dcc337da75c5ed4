// TLS material made at test time with openssl: a CA of the test's own and a server certificate
// it signed for one host name (and no address), with EC keys, which are quick to make.
#pragma once

#include "support/run_program.h"

#include <fstream>
#include <string>

struct TestCertificates {
    std::string caCertificate;
    std::string serverCertificate;
    std::string serverKey;
    std::string failure; // empty when all was made
};

// Files in `directory`, named after `name` (a CA and a server per call).
inline TestCertificates MakeTestCertificates(const std::string& directory, const std::string& hostName)
{
    const std::string openssl = "/usr/bin/openssl";
    const std::string base = directory + "/" + hostName;
    TestCertificates made{base + "-ca.crt", base + ".crt", base + ".key", {}};
    const std::string caKey = base + "-ca.key", request = base + ".csr", extensions = base + ".ext";
    std::ofstream(extensions) << "subjectAltName=DNS:" << hostName << "\n";
    const std::vector<std::vector<std::string>> steps = {
        {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", caKey,
         "-out", made.caCertificate, "-days", "2", "-subj", "/CN=KORVALE test CA"},
        {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", made.serverKey,
         "-out", request, "-subj", "/CN=" + hostName},
        {"x509", "-req", "-in", request, "-CA", made.caCertificate, "-CAkey", caKey, "-CAcreateserial", "-out",
         made.serverCertificate, "-days", "2", "-extfile", extensions},
    };
    for (const std::vector<std::string>& step : steps) {
        const ProgramResult result = RunProgram(openssl, step);
        if (result.exitCode != 0) {
            made.failure = "openssl " + step.front() + " failed: " + result.err;
            break;
        }
    }
    return made;
}

// A mosquitto password file with one user.
inline std::string MakePasswordFile(const std::string& path, const std::string& user, const std::string& password)
{
    const ProgramResult result = RunProgram("/usr/bin/mosquitto_passwd", {"-b", "-c", path, user, password});
    return result.exitCode == 0 ? std::string() : "mosquitto_passwd failed: " + result.err + result.out;
}

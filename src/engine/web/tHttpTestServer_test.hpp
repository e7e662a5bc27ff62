#pragma once

// A real HTTP server for the HTTP tests: a small Python script (standard library only) that
// the test starts on 127.0.0.1 at a free port, plain or with a certificate, and stops again.
// The script also ends by itself when the test process goes away (its standard input closes).
// Certificates are made with the openssl command in a temporary folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Ekr
{
inline const char* const cHttpTestServerScript = R"PY(
import http.server, json, os, socketserver, ssl, sys, threading, time
from urllib.parse import urlparse, parse_qs

lock = threading.Lock()
# Requests being handled, and the most at once, per "tag" query value: a test counts only its
# own requests, not those an earlier test abandoned.
inflight = {}
most_inflight = {}

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, headers=(), length=True):
        self.leave()
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header("Content-Length", str(len(body)))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    # A request counts as in flight from its arrival until its reply begins: once the client
    # has the whole reply it may send the next one while this thread is still winding down.
    def handle_any(self):
        self.tag = parse_qs(urlparse(self.path).query).get("tag", [""])[0]
        with lock:
            inflight[self.tag] = inflight.get(self.tag, 0) + 1
            most_inflight[self.tag] = max(most_inflight.get(self.tag, 0), inflight[self.tag])
        self.counted = True
        try:
            self.route()
        finally:
            self.leave()

    def leave(self):
        if getattr(self, "counted", False):
            self.counted = False
            with lock:
                inflight[self.tag] -= 1

    def route(self):
        url = urlparse(self.path)
        path = url.path
        size = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(size) if size else b""
        if path.startswith("/status/"):
            self.reply(int(path[8:]), b"status")
        elif path.startswith("/bytes/"):
            self.reply(200, bytes((i * 7) & 255 for i in range(int(path[7:]))))
        elif path == "/nolength":
            self.reply(200, b"no length here", length=False)
        elif path == "/etag":
            self.reply(200, b"tagged", [("ETag", '"v1-abc"')])
        elif path == "/echo":
            seen = {"method": self.command, "path": self.path, "type": self.headers.get("Content-Type"),
                    "agent": self.headers.get("User-Agent"), "extra": self.headers.get("X-Extra"),
                    "body": body.decode("latin-1")}
            self.reply(200, json.dumps(seen).encode())
        elif path == "/slow":
            time.sleep(int(parse_qs(url.query).get("ms", ["50"])[0]) / 1000.0)
            self.reply(200, b"slow")
        elif path == "/inflight":
            tag = parse_qs(url.query).get("of", [""])[0]
            with lock:
                most = most_inflight.get(tag, 0)
            self.reply(200, str(most).encode())
        else:
            self.reply(404, b"missing")

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = handle_any

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) > 2:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
server.serve_forever()
)PY";

// Runs a program with an argument vector (no shell) and returns its exit code, or -1.
inline int fRunProgram(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
    {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    {
        return -1;
    }
    return WEXITSTATUS(status);
}

// A folder with the server script and two unrelated self-signed certificates for 127.0.0.1
// and localhost: "server" (the one the server presents) and "other".
class tHttpTestFiles
{
public:
    tHttpTestFiles()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "gavrolt-http-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
        {
            return;
        }
        mFolder = pattern;
        std::ofstream(mFolder + "/server.py") << cHttpTestServerScript;
        for (const char* name : {"server", "other"})
        {
            const int made =
                fRunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                             "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                             "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                             fPath(name) + ".key", "-out", fPath(name) + ".pem"});
            mCertificates = mCertificates && made == 0;
        }
    }
    ~tHttpTestFiles()
    {
        if (!mFolder.empty())
        {
            std::error_code error;
            std::filesystem::remove_all(mFolder, error);
        }
    }
    tHttpTestFiles(const tHttpTestFiles&) = delete;
    tHttpTestFiles& operator=(const tHttpTestFiles&) = delete;

    std::string fPath(const std::string& name) const { return mFolder + "/" + name; }
    bool fReady() const { return !mFolder.empty() && mCertificates; }

private:
    std::string mFolder;
    bool mCertificates = true;
};

class tHttpTestServer
{
public:
    // Plain HTTP, or HTTPS when a certificate and its key are given.
    explicit tHttpTestServer(const tHttpTestFiles& files, bool secure = false)
    {
        // Loopback traffic never goes through a proxy the environment may name.
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        const char* python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        std::vector<std::string> arguments = {python, files.fPath("server.py")};
        if (secure)
        {
            arguments.push_back(files.fPath("server.pem"));
            arguments.push_back(files.fPath("server.key"));
        }
        std::vector<char*> argv;
        for (std::string& argument : arguments)
        {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);

        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
        {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const int spawned = posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        mInput = input[1];
        if (spawned != 0)
        {
            mPid = 0;
            ::close(output[0]);
            return;
        }
        // The script prints its port once it listens.
        std::string line;
        char c;
        while (::read(output[0], &c, 1) == 1 && c != '\n')
        {
            line.push_back(c);
        }
        ::close(output[0]);
        mPort = static_cast<unsigned>(std::atoi(line.c_str()));
        mBaseUrl = std::string(secure ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort);
    }

    ~tHttpTestServer()
    {
        if (mInput >= 0)
        {
            ::close(mInput);
        }
        if (mPid > 0)
        {
            ::kill(mPid, SIGTERM);
            int status = 0;
            ::waitpid(mPid, &status, 0);
        }
    }
    tHttpTestServer(const tHttpTestServer&) = delete;
    tHttpTestServer& operator=(const tHttpTestServer&) = delete;

    bool fRunning() const { return mPort != 0; }
    const std::string& fBaseUrl() const { return mBaseUrl; }

private:
    pid_t mPid = 0;
    int mInput = -1;
    unsigned mPort = 0;
    std::string mBaseUrl;
};
} // namespace Ekr

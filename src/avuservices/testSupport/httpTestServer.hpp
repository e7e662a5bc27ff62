#pragma once
// Test fixture: an HTTPS server of Python's standard library on a loopback address, with a
// throwaway authority and server certificate made by the `openssl` command. Routes:
//   /echo            200, body "<method>|<user agent>|<request body>" (any method)
//   /status/404      404, body "missing"
//   /redirect302     302 to /echo
//   /stall           announces 10 bytes, sends 5, then stalls for 3 s
//   /slow            10 bytes, one every 300 ms
//   /short           announces 100 bytes, sends 50 and closes
//   /bytes/<n>       n bytes, byte i = i % 251
//   /upload          200, body "<byte count>:<sum of the bytes>"
//   /hang            answers "late" after 1 s
//   /huge            announces 100 GB and sends until the client goes away
//   /latin1header    200 with a header "X-Note" of 4000 bytes 0xE9 (no ASCII), body "ok"
//   /ok/v2/profiles/sessions  200 for a body "{}" with "Authorization: Avu_v1 t=ticket", else 403
//   /seen            the paths and methods received so far, one per line (not itself)
//   /fake/...        the services fake (servicesFake.hpp): canned replies per method and path
//                    (the path after "/fake"), each request recorded; scripted by the test through
//                    a plain HTTP control port on 127.0.0.1; a path ending in "/websocket" opens a
//                    websocket link that sends texts on command
#include "avuservices/core/instancesManager.hpp"
#include "avuservices/http/httpRequest.hpp"
#include "avuservices/http/httpResponse.hpp"
#include "avuservices/http/httpCertificateValidator.hpp"
#include "avuservices/httpEngine/httpEngine.hpp"
#include "avuservices/httpEngine/httpInternalClient.hpp"
#include "avuservices/httpEngine/httpModule.hpp"
#include "avuservices/services/serviceClient.hpp"
#include "avuservices/testSupport/libraryScope.hpp"
#include "avuservices/testSupport/testProcess.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace avuservices::testing
{

inline const char* kHttpTestServerScript = R"PY(
import http.server, ssl, sys, time, threading, socketserver, json
seen = []
lock = threading.Lock()
# The services fake: (method, path) -> list of replies (the last one stays), and every request.
fake_replies = {}
fake_records = []
def fake_reply(method, path):
    with lock:
        queue = fake_replies.get((method, path))
        if not queue:
            return None
        return queue.pop(0) if len(queue) > 1 else queue[0]
# The fake's websocket links: a request for a path ending in "/websocket" that asks for an
# upgrade. A canned reply for ("GET", the path without its query) refuses the upgrade with that
# reply; otherwise the link opens, sends the greeting texts, then every text "/ws/send" gives it,
# until the client closes (recorded as method "WEBSOCKET", path "close", body the close code, and
# answered) or "/ws/drop" ends it without a close frame. The control port's "/ws/..." answers
# the number of open links.
import base64, hashlib, socket
fake_links = []
fake_greeting = []
def fake_ws_frame(opcode, payload):
    n = len(payload)
    if n <= 125:
        head = bytes([0x80 | opcode, n])
    elif n <= 65535:
        head = bytes([0x80 | opcode, 126]) + n.to_bytes(2, "big")
    else:
        head = bytes([0x80 | opcode, 127]) + n.to_bytes(8, "big")
    return head + payload
def fake_ws_command(command, request):
    with lock:
        live = [link for link in fake_links if not link["closed"]]
        if command in ("/ws/reset", "/ws/drop"):
            for link in live:
                link["drop"] = True
        if command == "/ws/reset":
            del fake_links[:]
            del fake_greeting[:]
        elif command == "/ws/greeting":
            fake_greeting[:] = [text.encode("utf-8") for text in request.get("texts", [])]
        elif command == "/ws/send":
            for link in live:
                link["outbox"].append(request.get("text", "").encode("utf-8"))
        return str(len(live)).encode()
def fake_ws_serve(handler, path):
    reply = fake_reply("GET", path.split("?")[0])
    handler.close_connection = True
    if reply is not None:
        handler.send(reply.get("status", 200), reply.get("body", "").encode("utf-8"))
        return
    key = (handler.headers.get("Sec-WebSocket-Key") or "").encode()
    accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
    handler.send_response(101)
    handler.send_header("Upgrade", "websocket")
    handler.send_header("Connection", "Upgrade")
    handler.send_header("Sec-WebSocket-Accept", accept.decode())
    handler.end_headers()
    handler.wfile.flush()
    sock = handler.connection
    with lock:
        link = {"outbox": list(fake_greeting), "drop": False, "closed": False}
        fake_links.append(link)
    received = b""
    try:
        while True:
            with lock:
                outgoing, link["outbox"], drop = link["outbox"], [], link["drop"]
            if drop:
                return
            sock.settimeout(None)
            for text in outgoing:
                sock.sendall(fake_ws_frame(1, text))
            sock.settimeout(0.02)
            try:
                chunk = sock.recv(65536)
                if not chunk:
                    return
                received += chunk
            except (socket.timeout, ssl.SSLWantReadError):
                continue
            while len(received) >= 2:
                n, at = received[1] & 0x7F, 2
                if n == 126:
                    n, at = int.from_bytes(received[2:4], "big"), 4
                elif n == 127:
                    n, at = int.from_bytes(received[2:10], "big"), 10
                masked = received[1] & 0x80
                end = at + (4 if masked else 0) + n
                if len(received) < end:
                    break
                key = received[at:at + 4] if masked else b"\0\0\0\0"
                start = at + (4 if masked else 0)
                payload = bytes(c ^ key[i % 4] for i, c in enumerate(received[start:end]))
                opcode = received[0] & 0x0F
                received = received[end:]
                if opcode == 8:
                    code = int.from_bytes(payload[:2], "big") if len(payload) >= 2 else 0
                    with lock:
                        fake_records.append({"method": "WEBSOCKET", "path": "close", "headers": [],
                                             "body": str(code)})
                    sock.settimeout(None)
                    sock.sendall(fake_ws_frame(8, payload[:2]))
                    return
                if opcode == 9:
                    sock.settimeout(None)
                    sock.sendall(fake_ws_frame(10, payload))
    except OSError:
        pass
    finally:
        with lock:
            link["closed"] = True
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""
    def send(self, status, data, length=None):
        self.send_response(status)
        self.send_header("Content-Length", str(len(data) if length is None else length))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)
        self.wfile.flush()
    def handle_any(self):
        data = self.body()
        if self.path != "/seen":
            with lock:
                seen.append(self.command + " " + self.path)
        p = self.path
        if p == "/echo":
            ua = self.headers.get("User-Agent") or ""
            self.send(200, (self.command + "|" + ua + "|").encode() + data)
        elif p == "/status/404":
            self.send(404, b"missing")
        elif p == "/redirect302":
            self.send_response(302)
            self.send_header("Location", "/echo")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif p == "/stall":
            self.send(200, b"12345", 10)
            time.sleep(3)
            self.close_connection = True
        elif p == "/slow":
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            for i in range(10):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(0.3)
        elif p == "/short":
            self.send(200, b"y" * 50, 100)
            self.close_connection = True
        elif p.startswith("/bytes/"):
            n = int(p[7:])
            self.send(200, bytes(i % 251 for i in range(n)))
        elif p == "/upload":
            self.send(200, ("%d:%d" % (len(data), sum(data))).encode())
        elif p == "/huge":
            self.send_response(200)
            self.send_header("Content-Length", str(100 * 1000 ** 3))
            self.end_headers()
            chunk = b"h" * 65536
            try:
                while True:
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
        elif p == "/latin1header":
            self.send_response(200)
            self.send_header("X-Note", "\xe9" * 4000)
            self.send_header("Content-Length", "2")
            self.end_headers()
            self.wfile.write(b"ok")
        elif p == "/hang":
            time.sleep(1)
            self.send(200, b"late")
        elif p == "/ok/v2/profiles/sessions":
            good = data == b"{}" and self.headers.get("Authorization") == "Avu_v1 t=ticket"
            self.send(200 if good else 403, b"")
        elif p.startswith("/fake/"):
            self.handle_fake(p[5:], data)
        elif p == "/seen":
            with lock:
                self.send(200, "\n".join(seen).encode())
        else:
            self.send(400, b"unknown")
    def handle_fake(self, path, data):
        with lock:
            fake_records.append({"method": self.command, "path": path,
                                 "headers": [[k, v] for k, v in self.headers.items()],
                                 "body": data.decode("latin-1")})
        if path.split("?")[0].endswith("/websocket") and (self.headers.get("Upgrade") or "").lower() == "websocket":
            fake_ws_serve(self, path)
            return
        reply = fake_reply(self.command, path)
        if reply is None:
            self.send(404, b'{"message":"no canned reply"}')
            return
        time.sleep(reply.get("delayMs", 0) / 1000.0)
        body = reply.get("body", "").encode("utf-8")
        fault = reply.get("fault", "")
        declared = reply.get("declaredLength", len(body))
        self.send_response(reply.get("status", 200))
        for name, value in reply.get("headers", []):
            self.send_header(name, value)
        self.send_header("Content-Length", str(declared))
        self.end_headers()
        if fault == "stall":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            time.sleep(reply.get("stallSeconds", 5))
            self.close_connection = True
        elif fault == "cut":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif fault == "oversized":
            chunk = (body or b"x") * (65536 // max(1, len(body)) + 1)
            try:
                sent = 0
                while sent < declared:
                    self.wfile.write(chunk)
                    sent += len(chunk)
            except OSError:
                pass
            self.close_connection = True
        else:
            self.wfile.write(body[:declared])
            self.wfile.flush()
    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = handle_any
class Control(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    def log_message(self, *args):
        pass
    def answer(self, data):
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def do_POST(self):
        n = int(self.headers.get("Content-Length") or 0)
        request = json.loads(self.rfile.read(n) or b"{}")
        if self.path.startswith("/ws/"):
            self.answer(fake_ws_command(self.path, request))
            return
        with lock:
            if self.path == "/reset":
                fake_replies.clear()
                del fake_records[:]
            elif self.path == "/reply":
                fake_replies[(request["method"], request["path"])] = list(request["replies"])
        self.answer(b"ok")
    def do_GET(self):
        with lock:
            data = json.dumps(fake_records).encode("utf-8")
        self.answer(data)
class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    def handle_error(self, request, address):
        pass
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
ports = []
for host in sys.argv[3:]:
    server = Server((host, 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    ports.append(str(server.server_address[1]))
control = Server(("127.0.0.1", 0), Control)
threading.Thread(target=control.serve_forever, daemon=True).start()
ports.append(str(control.server_address[1]))
import os
parent = os.getppid()
print(" ".join(ports), os.getpid(), flush=True)
# Ends with the test program, even when that one died without stopping it.
while os.getppid() == parent:
    time.sleep(0.5)
)PY";

// Certificates and servers live for the whole test program.
class HttpTestServers
{
public:
    static HttpTestServers& get()
    {
        static HttpTestServers servers;
        return servers;
    }

    const std::string& directory() const { return m_directory; }
    std::string authorityFile() const { return m_directory + "/ca.pem"; }
    // "https://127.0.0.1:<port>" and the same server certificate on 127.0.0.2.
    std::string url(const std::string& path, bool secondAddress = false) const
    {
        return "https://" + std::string(secondAddress ? "127.0.0.2" : "127.0.0.1") + ":" +
               std::to_string(secondAddress ? m_secondPort : m_port) + path;
    }
    bool ready() const { return m_port > 0 && m_secondPort > 0; }
    // The plain HTTP port on 127.0.0.1 through which tests script the services fake.
    int controlPort() const { return m_controlPort; }

private:
    HttpTestServers()
    {
        char pattern[] = "/tmp/avuhttpXXXXXX";
        if (!mkdtemp(pattern))
            return;
        m_directory = pattern;
        const std::string d = m_directory + "/";
        std::ofstream(d + "ext.cnf") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n";
        std::ofstream(d + "server.py") << kHttpTestServerScript;
        const std::vector<std::string> key = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                              "-nodes"};
        auto with = [&key](std::vector<std::string> arguments, size_t at)
        {
            arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(at), key.begin(), key.end());
            return arguments;
        };
        const std::vector<std::string> commands[] = {
            with({"openssl", "req", "-x509", "-keyout", d + "ca.key", "-out", d + "ca.pem", "-days", "30",
                  "-subj", "/CN=Gavrolt Test CA"},
                 3),
            with({"openssl", "req", "-keyout", d + "server.key", "-out", d + "server.csr", "-subj",
                  "/CN=localhost"},
                 2),
            {"openssl", "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
             "-CAcreateserial", "-CAserial", d + "ca.srl", "-out", d + "server.pem", "-days", "30",
             "-extfile", d + "ext.cnf"},
        };
        for (const std::vector<std::string>& command : commands)
            if (runTestProgram(command) != 0)
                return;
        // One process serves both addresses.
        if (!m_server.start(
                {"python3", d + "server.py", d + "server.pem", d + "server.key", "127.0.0.1", "127.0.0.2"}) ||
            std::sscanf(m_server.firstLine().c_str(), "%d %d %d", &m_port, &m_secondPort, &m_controlPort) !=
                3)
            m_port = m_secondPort = m_controlPort = 0;
    }
    ~HttpTestServers()
    {
        m_server.stop();
        if (!m_directory.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all(m_directory, ignored);
        }
    }

    std::string m_directory;
    TestServerProcess m_server;
    int m_port = 0;
    int m_secondPort = 0;
    int m_controlPort = 0;
};

// A library with its dispatcher thread, trusting the test authority, with a public client.
inline constexpr uint64_t kClientWaitMs = 20000;

class HttpClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HttpTestServers::get().ready())
            GTEST_SKIP() << "no openssl or python3 to run the test servers";
        m_library = std::make_unique<LibraryScope>(LogLevel::Debug, true);
        HTTPModule::getCurrent()->setCertificateAuthorityFile(
            String(HttpTestServers::get().authorityFile().c_str()));
        m_client = std::make_unique<HttpClient>(&InstancesManager::findLibraryHttpInternalClient);
    }
    void TearDown() override
    {
        m_client.reset();
        m_library.reset();
        HttpCertificateValidator::setCertificateTable(String());
    }

    static URLInfo clientUrl(const std::string& path, bool secondAddress = false)
    {
        return URLInfo(String(HttpTestServers::get().url(path, secondAddress).c_str()));
    }
    // Sends and waits for the end; the result's value is the response.
    AsyncResult<HttpResponse> send(const HttpRequest& request)
    {
        AsyncResult<HttpResponse> result = m_client->sendRequest(request);
        EXPECT_TRUE(result.wait(kClientWaitMs));
        return result;
    }
    static void setEngineOption(int32_t option, const void* value)
    {
        InstancesManager::getInstancePointer()->getHttpInternalClient()->getEngine()->setOption(option,
                                                                                                value);
    }
    std::string seen()
    {
        AsyncResult<HttpResponse> result = send(HttpGet(clientUrl("/seen")));
        return text(result.getResult().getBody());
    }

    std::unique_ptr<LibraryScope> m_library;
    std::unique_ptr<HttpClient> m_client;
};

} // namespace avuservices::testing

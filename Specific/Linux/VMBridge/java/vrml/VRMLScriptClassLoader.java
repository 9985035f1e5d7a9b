// VRMLScriptClassLoader: defines a script class from the bytes of its class file. Classes that the script
// itself uses are read from the script's directory, a local folder or file: URL only.
package vrml;

import java.io.IOException;
import java.net.URI;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import vrml.node.Script;

public final class VRMLScriptClassLoader extends ClassLoader {
    // The most bytes a class file of the script's directory may have.
    private static final long MAX_CLASS_BYTES = 16L << 20;

    private final Path directory;

    private VRMLScriptClassLoader(String directory) {
        super(VRMLScriptClassLoader.class.getClassLoader());
        this.directory = localFolder(directory);
    }

    // The local folder a directory text names, or null for an empty text or a URL that is not a file: URL.
    private static Path localFolder(String directory) {
        if (directory == null || directory.isEmpty()) {
            return null;
        }
        try {
            if (directory.regionMatches(true, 0, "file:", 0, 5)) {
                return Paths.get(new URI(directory));
            }
            if (directory.indexOf(':') > 1) {
                return null;
            }
            return Paths.get(directory);
        } catch (Exception e) {
            return null;
        }
    }

    // The script object of the class named className, defined from bytes; the class must be a Script.
    public static Script loadScriptFromBuffer(String directory, String className, byte[] bytes)
            throws ReflectiveOperationException {
        VRMLScriptClassLoader loader = new VRMLScriptClassLoader(directory);
        String name = className.isEmpty() ? null : className.replace('/', '.');
        Class<?> defined = loader.defineClass(name, bytes, 0, bytes.length);
        loader.resolveClass(defined);
        if (!Script.class.isAssignableFrom(defined)) {
            throw new ClassCastException(defined.getName() + " is not a vrml.node.Script");
        }
        return (Script) defined.getDeclaredConstructor().newInstance();
    }

    protected Class<?> findClass(String name) throws ClassNotFoundException {
        if (directory == null || name.isEmpty() || name.startsWith(".") || name.contains("..")) {
            throw new ClassNotFoundException(name);
        }
        Path file = directory.resolve(name.replace('.', '/') + ".class").normalize();
        if (!file.startsWith(directory.normalize())) {
            throw new ClassNotFoundException(name);
        }
        try {
            if (Files.size(file) > MAX_CLASS_BYTES) {
                throw new ClassNotFoundException(name);
            }
            byte[] bytes = Files.readAllBytes(file);
            return defineClass(name, bytes, 0, bytes.length);
        } catch (IOException e) {
            throw new ClassNotFoundException(name, e);
        }
    }
}
